// The generalisation parameter dialogs, driven through their controls.
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "general/ui/MXGenerParameterDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The tests set the dialogs' controls by id, call OnOK directly and check the dialog result and
// the parameters read back. Type fills an edit box; its ASSERT_NE leaves only this helper when the
// control is missing, so the calling test goes on after the failure is recorded. Refused input
// shows a prompt and leaves the dialog unaccepted, and the same dialog is then corrected and
// confirmed.
void Type(QWidget* dialog, int id, const char* text)
{
    auto* edit = MXFindControl<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

// isHidden is used because these dialogs are never shown: isVisible would be false for every child
// of a hidden window. A control that does not exist also counts as not shown.
bool Shown(QWidget* dialog, int id)
{
    QWidget* control = MXFindControl(dialog, id);
    return control && !control->isHidden();
}

} // namespace

TEST(GenerParameterDlgs, SimplificationShowsAndReadsOnlyTheChosenMethod)
{
    CMXSimplificationDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Simplification");
    auto* method = MXFindControl<QComboBox>(&dialog, 8505);
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->count(), 3);
    EXPECT_EQ(method->itemText(2), "Douglas Method");
    // Each row places all ten ids from 8506 to 8515 in one list or the other, so a control left
    // over from the previous method is noticed.
    const struct
    {
        int nIndex;
        std::vector<int> shown;
        std::vector<int> hidden;
    } layouts[] = {{0, {8506, 8507, 8508, 8509}, {8510, 8511, 8512, 8513, 8514, 8515}},
                   {1, {8510, 8511, 8512, 8513}, {8506, 8507, 8508, 8509, 8514, 8515}},
                   {2, {8514, 8515}, {8506, 8507, 8508, 8509, 8510, 8511, 8512, 8513}}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.nIndex);
        method->setCurrentIndex(layout.nIndex);
        for (const int id : layout.shown)
            EXPECT_TRUE(Shown(&dialog, id)) << id;
        for (const int id : layout.hidden)
            EXPECT_FALSE(Shown(&dialog, id)) << id;
    }
    // Douglas: its tolerance is read; a bad distance tolerance elsewhere does not matter.
    Type(&dialog, 8507, "abc");
    Type(&dialog, 8515, "2.5");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The last pass of the loop left index 2 selected, which is why OnOK reads the Douglas
    // tolerance and passes over the "abc" in 8507.
    EXPECT_EQ(dialog.m_params.nMethod, MX_SIMPLIFY_DOUGLAS);
    EXPECT_DOUBLE_EQ(dialog.m_params.dDouglasTolerance, 2.5);
}

TEST(GenerParameterDlgs, RefusedValuesKeepTheDialogOpen)
{
    // The scripted prompts stand in for message boxes, so a refusal is recorded instead of waiting
    // for an operator.
    CMXScriptedPrompts prompts;
    CMXSmoothingDlg smoothing;
    EXPECT_EQ(MXFindControl<QComboBox>(&smoothing, 8525)->itemText(0), "Chaiken Method");
    // Zero is refused as well as negative values, so the smoothing tolerance must be above 0.
    for (const char* text : {"0", "-1"}) {
        Type(&smoothing, 8529, text);
        smoothing.OnOK();
        EXPECT_NE(smoothing.result(), QDialog::Accepted) << text;
    }
    Type(&smoothing, 8529, "0.5");
    smoothing.OnOK();
    EXPECT_EQ(smoothing.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(smoothing.m_params.fTolerance, 0.5f);

    CMXAggregationDlg aggregation;
    Type(&aggregation, 9078, "Block");
    // The ratio is refused just above 100; the name typed before it stays in its box and is read
    // when 40 is accepted.
    Type(&aggregation, 9075, "100.5");
    aggregation.OnOK();
    EXPECT_NE(aggregation.result(), QDialog::Accepted);
    Type(&aggregation, 9075, "40");
    MXFindControl<QCheckBox>(&aggregation, 1075)->setChecked(true);
    aggregation.OnOK();
    EXPECT_EQ(aggregation.result(), QDialog::Accepted);
    EXPECT_EQ(aggregation.m_params.strDrawingLayer, "Block");
    EXPECT_DOUBLE_EQ(aggregation.m_params.dRatio, 40.0);
    EXPECT_TRUE(aggregation.m_params.bDeleteSource);
    // One prompt for each refusal: "0", "-1" and "100.5". The accepted values add none.
    EXPECT_EQ(prompts.ShownTexts().size(), 3u);
}

TEST(GenerParameterDlgs, ReduceAndSeparateCaptionsAndDefaults)
{
    CMXGenerReduceDlg reduce;
    CMXGenerSeparateDlg separate;
    EXPECT_EQ(reduce.windowTitle(), "Collapse : reduce");
    EXPECT_EQ(separate.windowTitle(), "Collapse : separate");
    EXPECT_DOUBLE_EQ(reduce.m_dTolerance, 12.5);
    EXPECT_DOUBLE_EQ(separate.m_dAreaSize, 156.25);
    // The default seen above is replaced once OnOK has read the edit box.
    Type(&separate, 9045, "200");
    separate.OnOK();
    EXPECT_DOUBLE_EQ(separate.m_dAreaSize, 200.0);
}
