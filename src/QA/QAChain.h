#pragma once
// River lines grouped into chains: lines of equal attributes that join end to end. A
// link wraps one line and knows whether the line runs against its chain; the chain links
// its links head to tail and keeps, besides, every link handed to it, attached or not.
// The river-flow check walks the chains to find lines that run the wrong way and chains
// that meet where they should not.
//
// Lines without a vertex have no ends and never become links.
#include "Vector/Data/MXVertex.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMXLine;

class CQAChainLink
{
public:
    // The line must have at least one vertex.
    explicit CQAChainLink(const CMXLine* line);

    // The line's last vertex when the link runs against its chain, else its first.
    const CMXVertex& GetStartPoint() const;
    const CMXVertex& GetEndPoint() const;
    const CMXVertex& GetFirstVertex() const;
    const CMXVertex& GetLastVertex() const;

    // 1 when the line runs against the chain's direction.
    std::uint8_t m_bReverse = 0;
    // 1 once the link has been attached.
    std::uint8_t m_bConnect = 0;
    CQAChainLink* m_pPrev = nullptr;
    CQAChainLink* m_pNext = nullptr;
    // Not owned.
    const CMXLine* m_pLine = nullptr;
};

class CQAChain
{
public:
    CQAChain() = default;
    CQAChain(const CQAChain&) = delete;
    CQAChain& operator=(const CQAChain&) = delete;

    // Takes the link over and attaches it by its line's ends within the tolerance: in
    // front of the head or behind the tail, turned when its line runs the other way; a
    // link that touches neither end stays unattached.
    void Add(std::unique_ptr<CQAChainLink> link, double dTolerance);
    // Attaches an unattached link where one of its ends equals (x, y and z within 1e-6)
    // an end of another link that is still free on that side. *pMeetPoint is where they
    // meet. False when that end was taken or the other link is neither head nor tail.
    bool Connect(CQAChainLink* link, const CMXVertex** pMeetPoint);

    // None while the chain is empty.
    const CMXVertex* GetStartPoint() const { return m_pHead ? &m_pHead->GetStartPoint() : nullptr; }
    const CMXVertex* GetEndPoint() const { return m_pTail ? &m_pTail->GetEndPoint() : nullptr; }
    CQAChainLink* GetHead() const { return m_pHead; }
    CQAChainLink* GetTail() const { return m_pTail; }
    // Every link in the order it was added.
    const std::vector<std::unique_ptr<CQAChainLink>>& GetLinks() const { return m_links; }

    // Set whenever a link is attached against the chain's direction.
    std::uint8_t m_bReversed = 0;

private:
    void PutInFront(CQAChainLink* link);
    void PutBehind(CQAChainLink* link);

    CQAChainLink* m_pHead = nullptr;
    CQAChainLink* m_pTail = nullptr;
    std::vector<std::unique_ptr<CQAChainLink>> m_links;
};
