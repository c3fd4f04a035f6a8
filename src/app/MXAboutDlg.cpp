/*
 * Builds the About box from two texts, the version and the user lines. The constructor reads the
 * account's name with RegisteredOwner, passes it through BuildUserText, stores the results in the
 * public members and then copies them into child widgets. Changing a member afterwards therefore
 * does not change what the box shows.
 */
#include "app/MXAboutDlg.h"

#include "Control/MXDialogUtil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <pwd.h>
#include <unistd.h>

namespace {
const char* const kVersionText = "Kartovia v1.0 Build 2.01.05.1";
constexpr std::size_t kLongestValue = 255;
} // namespace

std::string CMXAboutDlg::RegisteredOwner()
{
    // The record belongs to the C library and a later lookup may overwrite it, so the name is
    // copied into a string before returning.
    const passwd* entry = getpwuid(getuid());
    // A user id without an account entry gives null, and building a std::string from a null
    // comment field would be undefined.
    if (!entry || !entry->pw_gecos)
        return std::string();
    // The full name is the first comma-separated field of the account's comment.
    std::string gecos = entry->pw_gecos;
    // "Map User,Room 4" gives "Map User"; without a comma find returns npos and the whole text is
    // kept.
    return gecos.substr(0, gecos.find(','));
}

// The limit counts bytes, not letters: a Hangul syllable takes three in UTF-8, so 85 of them just
// fit.
std::string CMXAboutDlg::BuildUserText(const std::string& owner)
{
    // No organisation is kept for an account, so its line is always empty.
    if (owner.empty() || owner.size() > kLongestValue)
        return "\n\n";
    return owner + "\n\n";
}

CMXAboutDlg::CMXAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("About Kartovia"));
    QFont dialogFont(QStringLiteral("굴림"));
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    m_strUser = BuildUserText(RegisteredOwner());
    m_strVersion = kVersionText;

    // Widgets made here get the dialog as parent, which deletes them with itself.
    auto* icon = new QLabel(this);
    icon->setObjectName(MXControlName(128));
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* version = MXSetControlId(new QLabel(QString::fromStdString(m_strVersion), this), IDC_VERSION);
    auto* notice = new QLabel(QStringLiteral("Copyright (C) Quorvane. All rights reserved."), this);
    auto* label = new QLabel(QStringLiteral("이 제품의 사용자:"), this);
    auto* user = MXSetControlId(new QPlainTextEdit(this), IDC_USER);
    user->setReadOnly(true);
    user->setPlainText(QString::fromStdString(m_strUser));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(MXControlName(IDOK_BUTTON));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(notice);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label);
    layout->addWidget(user, 1);
    layout->addWidget(buttons);
    resize(MXDialogUnitsToPixels(this, 254, 155));
}
