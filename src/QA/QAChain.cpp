/*
 * Builds a doubly linked chain of river lines by comparing line ends. Add takes ownership of a
 * link and tries it at the chain's two ends within a tolerance, while Connect later tries a link
 * against the others by exact 3D equality. The reverse flag leaves the line's vertices alone and
 * only swaps what GetStartPoint and GetEndPoint return, so it decides which end stays free for the
 * next link.
 */
#include "QA/QAChain.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"

#include <cassert>

CQAChainLink::CQAChainLink(const CMXLine* line) : m_pLine(line)
{
    // GetLastVertex indexes with the count minus 1, so an empty line would be read at -1.
    assert(line && line->m_mxVertices.m_nCount > 0);
}

const CMXVertex& CQAChainLink::GetFirstVertex() const
{
    return m_pLine->m_mxVertices.m_arrVertex[0];
}

const CMXVertex& CQAChainLink::GetLastVertex() const
{
    return m_pLine->m_mxVertices.m_arrVertex[m_pLine->m_mxVertices.m_nCount - 1];
}

const CMXVertex& CQAChainLink::GetStartPoint() const
{
    return m_bReverse ? GetLastVertex() : GetFirstVertex();
}

const CMXVertex& CQAChainLink::GetEndPoint() const
{
    return m_bReverse ? GetFirstVertex() : GetLastVertex();
}

void CQAChain::PutInFront(CQAChainLink* link)
{
    // Needs a non-empty chain; Add sets the head and tail for the first link itself.
    link->m_pPrev = nullptr;
    link->m_pNext = m_pHead;
    m_pHead->m_pPrev = link;
    m_pHead = link;
    link->m_bConnect = 1;
}

void CQAChain::PutBehind(CQAChainLink* link)
{
    link->m_pNext = nullptr;
    link->m_pPrev = m_pTail;
    m_pTail->m_pNext = link;
    m_pTail = link;
    link->m_bConnect = 1;
}

void CQAChain::Add(std::unique_ptr<CQAChainLink> owned, double dTolerance)
{
    CQAChainLink* link = owned.get();
    // Stored before any test, so a link that touches neither end is still owned and listed.
    m_links.push_back(std::move(owned));
    if (!m_pHead) {
        // The first link is not turned, so its line sets the direction of the chain.
        m_pHead = m_pTail = link;
        link->m_bConnect = 1;
        return;
    }
    const CMXVertex start = *GetStartPoint();
    const CMXVertex end = *GetEndPoint();
    const CMXVertex& first = link->GetFirstVertex();
    const CMXVertex& last = link->GetLastVertex();
    // Chain start (0,0) and a line from (0,0) to (-5,0): the line leaves the chain, so it is
    // turned and (-5,0) becomes the new start. The front is tried first and wins when both ends
    // touch.
    if (MXVertexWithinDistance(first, start, dTolerance)) {
        m_bReversed = 1;
        link->m_bReverse = 1;
        PutInFront(link);
    } else if (MXVertexWithinDistance(last, start, dTolerance)) {
        PutInFront(link);
    } else if (MXVertexWithinDistance(first, end, dTolerance)) {
        PutBehind(link);
    } else if (MXVertexWithinDistance(last, end, dTolerance)) {
        m_bReversed = 1;
        link->m_bReverse = 1;
        PutBehind(link);
    }
}

bool CQAChain::Connect(CQAChainLink* link, const CMXVertex** pMeetPoint)
{
    assert(!link->m_bConnect && "!pExistNode->m_bConnect");
    for (const auto& owned : m_links) {
        CQAChainLink* q = owned.get();
        if (q == link)
            continue;
        bool bReverse = false;
        if (MXVertexEqual3D(link->GetStartPoint(), q->GetStartPoint())) {
            *pMeetPoint = &q->GetStartPoint();
            // The meeting point is set before this test, so the caller has it even when the end is
            // taken. It points into the other line's vertices and lives only as long as they do.
            if (q->m_pPrev)
                return false;
            bReverse = true;
            q->m_pPrev = link;
            link->m_pNext = q;
        } else if (MXVertexEqual3D(link->GetEndPoint(), q->GetStartPoint())) {
            *pMeetPoint = &q->GetStartPoint();
            if (q->m_pPrev)
                return false;
            q->m_pPrev = link;
            link->m_pNext = q;
        } else if (MXVertexEqual3D(link->GetStartPoint(), q->GetEndPoint())) {
            *pMeetPoint = &q->GetEndPoint();
            if (q->m_pNext)
                return false;
            q->m_pNext = link;
            link->m_pPrev = q;
        } else if (MXVertexEqual3D(link->GetEndPoint(), q->GetEndPoint())) {
            *pMeetPoint = &q->GetEndPoint();
            if (q->m_pNext)
                return false;
            bReverse = true;
            q->m_pNext = link;
            link->m_pPrev = q;
        } else {
            continue;
        }
        if (bReverse) {
            m_bReversed = 1;
            link->m_bReverse = 1;
        }
        link->m_bConnect = 1;
        return q == m_pHead || q == m_pTail;
    }
    // No end matched: the link stays unattached and *pMeetPoint is left as the caller set it.
    return true;
}
