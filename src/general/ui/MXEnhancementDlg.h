#pragma once
// "Enhancement": the symbol definitions of the data set take the drawings of the
// definitions of a seed file, as symbol tables pair them. The seed file is read into a
// data set of the dialog's own, never through the data set being changed.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class CMXSymbol;
class CMXSymbolPreview;
class CMXVectorEngine;

class CMXEnhancementDlg : public QDialog
{
public:
    enum
    {
        IDD = 9150
    };
    explicit CMXEnhancementDlg(QWidget* parent = nullptr);
    ~CMXEnhancementDlg() override;
    int DoModal();

    void OnInitDialog();
    void OnBrowseSeed();
    // Reads the seed file into a new seed data set (none when it cannot be read).
    void LoadSeed(const std::string& path);
    void FillBlockList();
    void OnSelectBlock();
    void OnBrowseTable();
    // Adds the table's rows after those loaded before.
    void LoadSymbolTable(const std::string& path);
    void OnApply();

    // The rows of every table loaded while the dialog is open, in load order.
    std::vector<std::string> m_listRows;
    std::unique_ptr<CMXVectorEngine> m_pSeed;
    // The active data set (not owned), set by the view.
    CMXVectorEngine* m_pTarget = nullptr;
    std::string m_strSeedPath;
    std::string m_strTablePath;
    // Asked after Apply: the view's full redraw.
    std::function<void()> m_fnRedraw;

private:
    const CMXSymbol* CurrentBlock() const;
    QLineEdit* m_pSeedPath = nullptr;
    QLineEdit* m_pTablePath = nullptr;
    QListWidget* m_pBlocks = nullptr;
    CMXSymbolPreview* m_pPreview = nullptr;
    // The seed's definitions in the order the list shows them.
    std::vector<const CMXSymbol*> m_listed;
};
