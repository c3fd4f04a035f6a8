#pragma once
// The join's view of the attribute stores: field names, record values, the change
// history, and the change records a committed join leaves.
void MXInstallJoinAttributes();
