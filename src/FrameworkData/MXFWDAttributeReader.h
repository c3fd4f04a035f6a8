#pragma once
// The join's view of the framework database: a feature's attribute values, read through
// the process's framework connection (CMXSpatialDB::ReadFeatureAttributes).

// Installs the reader for the join engine (MXFrameworkAttributeReader); called where the
// program starts.
void MXInstallFrameworkAttributeReader();
