#pragma once
// Puts the index bar and the entity-information pane into the main frame's docking
// panes "작게보기" and "객체정보", and the layer docking bar into a frame of its own.
class CMainFrame;

// Registers the panes' windows with the frame; frames made afterwards use them.
void MXInstallInformationPanes();
// Gives the frame the layer docking bar, hidden until the operator shows it from the
// frame's list of bars.
void MXAttachLayerDlgBar(CMainFrame& frame);
