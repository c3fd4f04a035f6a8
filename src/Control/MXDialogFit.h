#pragma once
// Every dialog of the program opens wide enough to be read at the program's font: as a
// dialog is shown, a window laid out narrower than its title bar needs (a few buttons under
// a long title) is widened, and so is every list column narrower than its header's text
// (widths given in pixels of a smaller font).

// Installs the widening on the application, once; later calls do nothing.
void MXInstallDialogFit();

class QHeaderView;
// Widens the header's sections that are narrower than their text.
void MXFitColumnsToHeaders(QHeaderView& header);
