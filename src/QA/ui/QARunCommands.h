#pragma once
// The Q/A menu's runs: the run dialog, then, when the operator confirms it, the engine on
// what the dialog gathered, with a progress window and Cancel.
class IQA20Document;
class QWidget;

// Q/A 2.0: the source file set, or the open map when the set is empty. False when the
// dialog was cancelled.
bool QARunQA20Command(QWidget* parent, IQA20Document* document);
// Q/A 1.0 (facilities): the source file set. The open map is closed for the batch after
// the operator agrees (document given) and opened again afterwards. False when the
// dialog was cancelled or the operator kept the map.
bool QARunQA10Command(QWidget* parent, IQA20Document* document);
