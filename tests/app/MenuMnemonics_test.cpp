// The menus as the operator reaches them by keyboard: within each menu (the bar itself
// included) a mnemonic letter leads to one item only, so Alt and the letter choose it at
// once instead of cycling through namesakes.
#include "app/MXFrameLayout.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace {

// The letter after a single '&' of the text (its key text left out), or a null QChar.
QChar Mnemonic(const char* text)
{
    const QString label = QString::fromUtf8(text).section('\t', 0, 0);
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&')
            continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return label[i + 1].toLower();
    }
    return {};
}

void CheckMenu(const std::string& path, std::span<const MXMenuEntry> entries, std::vector<std::string>& clashes)
{
    std::map<QChar, std::string> seen;
    for (const MXMenuEntry& entry : entries) {
        if (!entry.text)
            continue;
        if (const QChar letter = Mnemonic(entry.text); !letter.isNull()) {
            const auto [it, bNew] = seen.emplace(letter, entry.text);
            if (!bNew)
                clashes.push_back(path + ": '" + it->second + "' and '" + entry.text + "'");
        }
        if (!entry.children.empty())
            CheckMenu(path + " > " + entry.text, entry.children, clashes);
    }
}

} // namespace

TEST(MenuMnemonics, EachLetterLeadsToOneItemInEveryMenu)
{
    for (const int menuId : {MX_IDR_MAINFRAME, MX_IDR_KARTOVIATYPE}) {
        SCOPED_TRACE(menuId);
        std::vector<std::string> clashes;
        std::map<QChar, std::string> titles;
        for (const MXMenuDefinition& menu : MXFrameMenu(menuId)) {
            if (const QChar letter = Mnemonic(menu.title); !letter.isNull())
                if (const auto [it, bNew] = titles.emplace(letter, menu.title); !bNew)
                    clashes.push_back("menu bar: '" + it->second + "' and '" + menu.title + "'");
            CheckMenu(menu.title, menu.entries, clashes);
        }
        EXPECT_TRUE(clashes.empty()) << [&] {
            std::string all;
            for (const std::string& clash : clashes)
                all += clash + "\n";
            return all;
        }();
    }
}
