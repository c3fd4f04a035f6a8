#pragma once
// The attribute stores as the data set and the map file set reach them: this installs
// the database side's store binding behind the data set's store link.
void MXInstallDataSetStores();
