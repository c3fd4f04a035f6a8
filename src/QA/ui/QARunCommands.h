#pragma once
// The Q/A menu's runs: the run dialog, then, when the operator confirms it, the engine on
// what the dialog gathered, with a progress window and Cancel.
class CQARunSummary;
class IQA20Document;
class QWidget;

// Q/A 2.0: the source file set, or the open map when the set is empty. False when the
// dialog was cancelled. Both runs end with their summary.
bool QARunQA20Command(QWidget* parent, IQA20Document* document);
// Q/A 1.0 (facilities): the source file set. The open map is closed for the batch after
// the operator agrees (document given); afterwards the first checked map that holds marks
// is opened (the open map again when it was checked, or when nothing was marked). False
// when the dialog was cancelled or the operator kept the map.
bool QARunQA10Command(QWidget* parent, IQA20Document* document);

// The run's summary: its lines in the result window, then the message box.
void QAReportRunSummary(const CQARunSummary& summary);
