#pragma once
// What the docking panes hold until their own windows are installed: the index bar,
// the layer pane, the entity-information pane and the command window are built by
// their subsystems and registered with CMainFrame::SetPaneFactory. Until then the
// panes show these stand-ins; the command window's stand-in already keeps the lines
// printed to it, so messages are not lost.
#include <QPlainTextEdit>
#include <QWidget>
#include <string>

// The part of the command window the frame prints to.
class IMXCommandWindow
{
public:
    virtual ~IMXCommandWindow() = default;
    virtual void PrintMessage(const std::string& text) = 0;
};

class CMXPanePlaceholder : public QWidget
{
public:
    explicit CMXPanePlaceholder(QWidget* parent = nullptr);
};

class CMXCommandWindowPlaceholder : public QPlainTextEdit, public IMXCommandWindow
{
public:
    explicit CMXCommandWindowPlaceholder(QWidget* parent = nullptr);
    void PrintMessage(const std::string& text) override;
};
