/*
 * Lists a data set's layer groups in a combo box with each group's pointer as item data, so that
 * the selected entry leads straight back to its group.
 */
#include "general/ui/MXLayerGroupCombo.h"

#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>

#include <algorithm>
#include <vector>

void MXFillLayerGroupCombo(QComboBox* combo, CMXVectorEngine* pDataSet)
{
    combo->clear();
    if (!pDataSet)
        return;
    std::vector<CMXUserLayer*> groups;
    for (CMXUserLayer* group : pDataSet->m_mxUserLayerList)
        if (group)
            groups.push_back(group);
    // The sort is stable, so groups whose names differ only in case keep their data set order.
    std::stable_sort(groups.begin(), groups.end(), [](const CMXUserLayer* a, const CMXUserLayer* b) {
        return QString::fromStdString(a->m_pszName).compare(QString::fromStdString(b->m_pszName), Qt::CaseInsensitive) <
               0;
    });
    for (CMXUserLayer* group : groups)
        combo->addItem(QString::fromStdString(group->m_pszName), QVariant::fromValue(static_cast<void*>(group)));
}

CMXUserLayer* MXLayerGroupOfCombo(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return nullptr;
    return static_cast<CMXUserLayer*>(combo->currentData().value<void*>());
}

void MXSelectLayerGroupByPrefix(QComboBox* combo, const char* pszPrefix)
{
    const int nCount = combo->count();
    // Starting at k = 1 and taking k modulo the count visits entry 0 last: with three entries the
    // order is 1, 2, 0. With no entries the loop body is not entered, so the modulo never divides
    // by zero.
    for (int k = 1; k <= nCount; ++k) {
        const int nIndex = k % nCount;
        if (combo->itemText(nIndex).startsWith(QString::fromUtf8(pszPrefix), Qt::CaseInsensitive)) {
            combo->setCurrentIndex(nIndex);
            return;
        }
    }
    combo->setCurrentIndex(nCount > 0 ? 0 : -1);
}
