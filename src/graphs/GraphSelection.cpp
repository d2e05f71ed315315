#include "graphs/GraphSelection.h"

#include <algorithm>
#include <utility>

namespace traxel {

GraphSelection::GraphSelection(const GraphContent& content, MarksState marksState)
    : paramTicked(ogParamCount, false),
      tkgTicked(static_cast<std::size_t>(content.entryCount()), false),
      active(static_cast<std::size_t>(content.seriesCount()), false), content_(&content),
      showMarks_(std::move(marksState)) {
    marks.assign(static_cast<std::size_t>(content.seriesCount()), showMarks());
    paramTicked[loadedParameter] = true;
    if (content.entryCount() > 0) {
        tkgTicked[0] = true;
        chartTitle = entryText(0);
        if (content.hasSeries(0, loadedParameter))
            active[static_cast<std::size_t>(seriesOf(0, loadedParameter))] = true;
    }
}

std::vector<int> GraphSelection::activeSeries() const {
    std::vector<int> result;
    for (std::size_t s = 0; s < active.size(); ++s)
        if (active[s])
            result.push_back(static_cast<int>(s));
    return result;
}

int GraphSelection::shownTrunkGroup() const {
    int shown = -1;
    for (std::size_t s = 0; s < active.size(); ++s) {
        if (!active[s])
            continue;
        const int i = content_->seriesEntry(static_cast<int>(s));
        if (shown >= 0 && i != shown)
            return -1;
        shown = i;
    }
    return shown;
}

QString GraphSelection::entryText(int i) const {
    if (i < 0 || i >= content_->entryCount())
        return QString();
    return content_->entries[static_cast<std::size_t>(i)].text;
}

void GraphSelection::setActive(int s, bool on) {
    active[static_cast<std::size_t>(s)] = on;
    if (!on)
        marks[static_cast<std::size_t>(s)] = showMarks();
}

void GraphSelection::tickParameter(int p, bool ticked) {
    if (p < 0 || p >= ogParamCount)
        return;
    paramTicked[static_cast<std::size_t>(p)] = ticked;
    const auto first = std::find(paramTicked.begin(), paramTicked.begin() + 8, true);
    CurrParamIndex = static_cast<int>(first - paramTicked.begin());
    const int t = CurrTkgIndex;
    if (t >= 0 && t < content_->entryCount()) {
        for (int q = 0; q < content_->paramCount(t); ++q)
            setActive(seriesOf(t, q), paramTicked[static_cast<std::size_t>(q)]);
    }
    const auto n = std::count(paramTicked.begin(), paramTicked.end(), true);
    const int entries = content_->entryCount();
    if (!trunkGroupChoiceShown && trunkGroupTicksEnabled && n > 1) {
        // To mode A.
        auto firstTkg = std::find(tkgTicked.begin(), tkgTicked.end(), true);
        int k = firstTkg == tkgTicked.end() ? entries - 1
                                            : static_cast<int>(firstTkg - tkgTicked.begin());
        if (k >= 0)
            tkgTicked[static_cast<std::size_t>(k)] = false;
        chosenTrunkGroup = k;
        trunkGroupTicksEnabled = false;
        trunkGroupChoiceShown = true;
        titles = TitleMode::Params;
        chartTitle = entryText(chosenTrunkGroup);
    } else if (trunkGroupChoiceShown && n == 1) {
        // To mode B.
        if (CurrTkgIndex >= 0 && CurrTkgIndex < entries)
            tkgTicked[static_cast<std::size_t>(CurrTkgIndex)] = true;
        currentTrunkGroup = CurrTkgIndex;
        trunkGroupChoiceShown = false;
        trunkGroupTicksEnabled = true;
        chosenParameter = CurrParamIndex;
        titles = TitleMode::Tkgs;
        chartTitle = paramCaptions()[CurrParamIndex];
    }
    if (!trunkGroupChoiceShown)
        trunkGroupTicksEnabled = n > 0;
}

void GraphSelection::tickTrunkGroup(int i, bool ticked) {
    const int entries = content_->entryCount();
    if (i < 0 || i >= entries)
        return;
    tkgTicked[static_cast<std::size_t>(i)] = ticked;
    const auto first = std::find(tkgTicked.begin(), tkgTicked.end() - 1, true);
    CurrTkgIndex = static_cast<int>(first - tkgTicked.begin());
    const int p = CurrParamIndex;
    for (int e = 0; e < entries; ++e) {
        if (content_->hasSeries(e, p))
            setActive(seriesOf(e, p), tkgTicked[static_cast<std::size_t>(e)]);
    }
    const auto n = std::count(tkgTicked.begin(), tkgTicked.end(), true);
    if (!parameterChoiceShown && parameterTicksEnabled && n > 1) {
        // To mode C.
        paramTicked[static_cast<std::size_t>(p)] = false;
        chosenParameter = p;
        parameterTicksEnabled = false;
        parameterChoiceShown = true;
        titles = TitleMode::Tkgs;
        chartTitle = paramCaptions()[p];
    } else if (parameterChoiceShown && n == 1) {
        // To mode B.
        chosenTrunkGroup = CurrTkgIndex;
        paramTicked[static_cast<std::size_t>(p)] = true;
        currentParameter = p;
        parameterChoiceShown = false;
        parameterTicksEnabled = true;
        titles = TitleMode::Params;
        chartTitle = entryText(chosenTrunkGroup);
    }
    if (!parameterChoiceShown)
        parameterTicksEnabled = n > 0;
}

void GraphSelection::chooseParameter(int p) {
    if (p < 0 || p >= ogParamCount)
        return;
    CurrParamIndex = p;
    chosenParameter = p;
    for (int e = 0; e < content_->entryCount(); ++e)
        for (int q = 0; q < content_->paramCount(e); ++q)
            setActive(seriesOf(e, q), tkgTicked[static_cast<std::size_t>(e)] && q == p);
    chartTitle = paramCaptions()[p];
}

void GraphSelection::chooseTrunkGroup(int i) {
    if (i < 0 || i >= content_->entryCount())
        return;
    CurrTkgIndex = i;
    chosenTrunkGroup = i;
    for (int e = 0; e < content_->entryCount(); ++e)
        for (int q = 0; q < content_->paramCount(e); ++q)
            setActive(seriesOf(e, q), paramTicked[static_cast<std::size_t>(q)] && e == i);
    chartTitle = entryText(i);
}

void GraphSelection::toggleMarks(int i, int p) {
    const auto s = static_cast<std::size_t>(seriesOf(i, p));
    marks[s] = !marks[s];
}

bool GraphSelection::switchParameterMarks(int p) {
    const int t = CurrTkgIndex;
    if (p < 0 || p >= ogParamCount || !paramTicked[static_cast<std::size_t>(p)] ||
        !content_->hasSeries(t, p))
        return false;
    toggleMarks(t, p);
    return true;
}

bool GraphSelection::switchTrunkGroupMarks(int i) {
    const int p = CurrParamIndex;
    if (i < 0 || i >= content_->entryCount() || !tkgTicked[static_cast<std::size_t>(i)] ||
        !content_->hasSeries(i, p))
        return false;
    toggleMarks(i, p);
    return true;
}

void GraphSelection::followShowMarks() {
    std::fill(marks.begin(), marks.end(), showMarks());
}

SelectionMemory GraphSelection::remember() const {
    SelectionMemory m;
    m.trunkGroupChoiceShown = trunkGroupChoiceShown;
    m.parameterChoiceShown = parameterChoiceShown;
    m.titles = titles;
    m.paramTicked = paramTicked;
    m.chosenParameter = chosenParameter;
    m.currentParameter = currentParameter;
    m.CurrParamIndex = CurrParamIndex;
    for (int i = 0; i < content_->entryCount(); ++i)
        if (tkgTicked[static_cast<std::size_t>(i)])
            m.tickedEntries.push_back(entryText(i));
    m.chosenEntry = entryText(chosenTrunkGroup);
    m.currentEntry = entryText(currentTrunkGroup);
    return m;
}

bool GraphSelection::takeOver(const SelectionMemory& m) {
    const int entries = content_->entryCount();
    if (entries == 0 || m.paramTicked.size() != paramTicked.size())
        return false;
    // Texts to entries: the first not taken yet, so that equal texts keep their order.
    std::vector<bool> taken(static_cast<std::size_t>(entries), false);
    const auto entryOf = [&](const QString& text, bool take) {
        for (int i = 0; i < entries; ++i) {
            if (!taken[static_cast<std::size_t>(i)] && entryText(i) == text) {
                taken[static_cast<std::size_t>(i)] = take;
                return i;
            }
        }
        return -1;
    };
    std::vector<int> ticked;
    for (const QString& text : m.tickedEntries)
        if (const int i = entryOf(text, true); i >= 0)
            ticked.push_back(i);
    std::fill(taken.begin(), taken.end(), false);
    const int chosen = entryOf(m.chosenEntry, false);
    const int current = entryOf(m.currentEntry, false);

    GraphSelection next(*content_, showMarks_);
    next.titles = m.titles;
    next.paramTicked = m.paramTicked;
    next.chosenParameter = m.chosenParameter;
    next.currentParameter = m.currentParameter;
    next.CurrParamIndex = m.CurrParamIndex;
    next.trunkGroupChoiceShown = m.trunkGroupChoiceShown;
    next.parameterChoiceShown = m.parameterChoiceShown;
    std::fill(next.tkgTicked.begin(), next.tkgTicked.end(), false);
    for (int i : ticked)
        next.tkgTicked[static_cast<std::size_t>(i)] = true;
    if (next.parameterChoiceShown && ticked.size() == 1) {
        // Mode C with one entry left: mode B, as unticking the others gives.
        next.parameterChoiceShown = false;
        next.paramTicked[static_cast<std::size_t>(m.chosenParameter)] = true;
        next.currentParameter = m.chosenParameter;
        next.titles = TitleMode::Params;
        next.chosenTrunkGroup = ticked.front();
    }
    std::fill(next.active.begin(), next.active.end(), false);
    const auto activate = [&](int i, int p) {
        if (content_->hasSeries(i, p))
            next.active[static_cast<std::size_t>(seriesOf(i, p))] = true;
    };
    if (next.trunkGroupChoiceShown) { // mode A
        if (chosen < 0)
            return false;
        next.CurrTkgIndex = next.chosenTrunkGroup = chosen;
        for (int p = 0; p < ogParamCount; ++p)
            if (next.paramTicked[static_cast<std::size_t>(p)])
                activate(chosen, p);
        next.chartTitle = entryText(chosen);
    } else {
        if (ticked.empty())
            return false;
        next.CurrTkgIndex = *std::min_element(ticked.begin(), ticked.end());
        if (next.parameterChoiceShown) { // mode C
            next.chosenTrunkGroup = chosen >= 0 ? chosen : next.CurrTkgIndex;
            for (int i : ticked)
                activate(i, m.chosenParameter);
            next.chartTitle = paramCaptions()[m.chosenParameter];
        } else { // mode B
            if (ticked.size() > 1)
                return false;
            next.chosenTrunkGroup = next.CurrTkgIndex;
            for (int p = 0; p < ogParamCount; ++p)
                if (next.paramTicked[static_cast<std::size_t>(p)])
                    activate(next.CurrTkgIndex, p);
            next.chartTitle = next.titles == TitleMode::Tkgs ? paramCaptions()[next.CurrParamIndex]
                                                             : entryText(next.CurrTkgIndex);
        }
    }
    next.currentTrunkGroup = current >= 0 ? current : next.CurrTkgIndex;
    next.trunkGroupTicksEnabled =
        !next.trunkGroupChoiceShown &&
        (next.parameterChoiceShown ||
         std::count(next.paramTicked.begin(), next.paramTicked.end(), true) > 0);
    next.parameterTicksEnabled =
        !next.parameterChoiceShown && (next.trunkGroupChoiceShown || !ticked.empty());
    if (next.activeSeries().empty())
        return false;
    *this = std::move(next);
    return true;
}

AxisRange RescaleValueAxis(const GraphContent& content, const std::vector<int>& activeSeries) {
    double m = 0;
    for (int s : activeSeries)
        m = std::max(m, content.maxValue(s));
    if (m == 0)
        return {0, 1};
    return {0, 1.03 * m};
}

ValueAxes valueAxes(const GraphContent& content, const std::vector<int>& activeSeries) {
    std::vector<int> counts, shares;
    for (int s : activeSeries)
        (perCircuitParameter(content.seriesParam(s)) ? shares : counts).push_back(s);
    if (counts.empty() || shares.empty())
        return {RescaleValueAxis(content, activeSeries), 0};
    const AxisRange left = RescaleValueAxis(content, counts);
    return {left, RescaleValueAxis(content, shares).max / left.max};
}

} // namespace traxel
