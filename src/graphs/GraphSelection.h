#pragma once

#include "graphs/ChartMath.h"
#include "graphs/GraphContent.h"

#include <QString>
#include <functional>
#include <vector>

namespace traxel {

// Which trunk groups and parameters are drawn, as the window's two pairs of lists show it
// (a tick list and a single-choice list each for the trunk groups and the parameters):
//   mode A, one trunk group with several parameters: the trunk group choice and the
//           parameter ticks shown;
//   mode B, one trunk group and one parameter: both tick lists shown;
//   mode C, several trunk groups with one parameter: the trunk group ticks and the
//           parameter choice shown.
// A shown list is enabled and a hidden one disabled, except that in mode B a tick list
// is disabled while the other one has no tick. The window maps its widgets onto this
// state and its handlers onto the operations below.
// What a selection ticks and chooses, by the entries' texts: kept from one content to the
// next.
struct SelectionMemory {
    bool trunkGroupChoiceShown = false;
    bool parameterChoiceShown = false;
    TitleMode titles = TitleMode::Params;
    std::vector<bool> paramTicked;
    int chosenParameter = 0;
    int currentParameter = 0;
    int CurrParamIndex = 0;
    std::vector<QString> tickedEntries; // in list order
    QString chosenEntry;
    QString currentEntry;
};

class GraphSelection {
public:
    // The parameter a load starts with, "Занятость на 1 СЛ" (a position in paramCaptions()).
    static constexpr int loadedParameter = parameterIndex(GraphParameter::Occupancy);
    // Where the state of "Показывать значения" is read: the selection keeps no copy of it.
    using MarksState = std::function<bool()>;
    // The state after a load: mode B, entry 0 and loadedParameter ticked, its series active,
    // every series' value labels as the tick box stands (hidden without one).
    explicit GraphSelection(const GraphContent& content, MarksState marksState = {});

    const GraphContent& content() const { return *content_; }

    int CurrTkgIndex = 0;
    int CurrParamIndex = loadedParameter;

    std::vector<bool> paramTicked;         // the parameter ticks
    std::vector<bool> tkgTicked;           // the trunk group ticks
    int chosenTrunkGroup = 0;              // the trunk group choice
    int chosenParameter = loadedParameter; // the parameter choice
    int currentTrunkGroup = 0;             // the tick lists' current items
    int currentParameter = loadedParameter;
    bool trunkGroupChoiceShown = false; // else the trunk group ticks
    bool parameterChoiceShown = false;  // else the parameter ticks
    bool trunkGroupTicksEnabled = true;
    bool parameterTicksEnabled = true;
    bool trunkGroupChoiceEnabled() const { return trunkGroupChoiceShown; }
    bool parameterChoiceEnabled() const { return parameterChoiceShown; }

    TitleMode titles = TitleMode::Params;
    QString chartTitle;

    std::vector<bool> active; // per series
    std::vector<bool> marks;  // value labels per series

    char mode() const { return trunkGroupChoiceShown ? 'A' : parameterChoiceShown ? 'C' : 'B'; }
    bool isActive(int s) const {
        return s >= 0 && s < static_cast<int>(active.size()) && active[s];
    }
    std::vector<int> activeSeries() const;
    // The one trunk group entry every active series belongs to; -1 when none is active or
    // the active series belong to several entries.
    int shownTrunkGroup() const;

    // What the user does in the lists: tick or untick an item, choose one, switch the
    // value labels of an item's series. Each changes which series are active; the window
    // then fits the value axis to them.
    void tickParameter(int p, bool ticked);
    void tickTrunkGroup(int i, bool ticked);
    void chooseParameter(int p);
    void chooseTrunkGroup(int i);
    // Switches the value labels of one series; false when nothing happens.
    bool switchParameterMarks(int p);
    bool switchTrunkGroupMarks(int i);
    // Every series' value labels take the tick box's state.
    void followShowMarks();

    SelectionMemory remember() const;
    // Ticks and chooses again what `memory` kept, for the entries of this content with
    // the same texts. Mode C with only one of its entries left becomes mode B, as unticking
    // the others would make it. False, and the state left as it is, when the entries are
    // not there or nothing would be drawn.
    bool takeOver(const SelectionMemory& memory);
    bool showMarks() const { return showMarks_ && showMarks_(); }

private:
    int seriesOf(int i, int p) const { return content_->seriesIndex(i, p); }
    void setActive(int s, bool on);
    QString entryText(int i) const;
    void toggleMarks(int i, int p);

    const GraphContent* content_;
    MarksState showMarks_;
};

// The value axis range: 0 … 1.03 × the largest value of the active series; 0 … 1 when
// that is 0 (nothing active or every value 0), which a chart can show.
AxisRange RescaleValueAxis(const GraphContent& content, const std::vector<int>& activeSeries);

// The value axes of the active series: the counts on the left and the shares per trunk on
// the right, each from 0 to 1.03 × its own largest value, when both are shown; otherwise
// one axis for all (rightScale 0). The right axis shows the left one's limits times
// rightScale.
struct ValueAxes {
    AxisRange left{0, 1};
    double rightScale = 0;
};
ValueAxes valueAxes(const GraphContent& content, const std::vector<int>& activeSeries);

} // namespace traxel
