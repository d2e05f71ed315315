#pragma once

#include "graphs/ChartMath.h"
#include "graphs/GraphContent.h"

#include <QString>
#include <functional>
#include <vector>

namespace traxel {

// Which trunk groups and parameters are drawn, as the window's two list pairs show it:
//   mode A, one trunk group with several parameters: lbTkgList and cklbParamList shown;
//   mode B, one trunk group and one parameter: cklbTkgList and cklbParamList shown;
//   mode C, several trunk groups with one parameter: cklbTkgList and rgParamList shown.
// A shown list is enabled and a hidden one disabled, except that in mode B a tick list
// is disabled while the other one has no tick. The window mirrors this state.
class GraphSelection {
public:
    // Where the state of "Показывать значения" is read: the selection keeps no copy of it.
    using MarksState = std::function<bool()>;
    // The state after a load: mode B, entry 0 and parameter 1 ticked, series 1 active,
    // every series' value labels as the tick box stands (hidden without one).
    explicit GraphSelection(const GraphContent& content, MarksState marksState = {});

    const GraphContent& content() const { return *content_; }

    int CurrTkgIndex = 0;
    int CurrParamIndex = 1;

    std::vector<bool> paramTicked; // cklbParamList
    std::vector<bool> tkgTicked;   // cklbTkgList
    int lbTkgSelected = 0;         // lbTkgList
    int rgParamSelected = 1;       // rgParamList
    int cklbTkgCurrent = 0;        // the tick lists' current items
    int cklbParamCurrent = 1;
    bool lbTkgShown = false;   // else cklbTkgList
    bool rgParamShown = false; // else cklbParamList
    bool cklbTkgEnabled = true;
    bool cklbParamEnabled = true;
    bool lbTkgEnabled() const { return lbTkgShown; }
    bool rgParamEnabled() const { return rgParamShown; }

    TitleMode titles = TitleMode::Params;
    QString chartTitle;

    std::vector<bool> active; // per series
    std::vector<bool> marks;  // value labels per series

    char mode() const { return lbTkgShown ? 'A' : rgParamShown ? 'C' : 'B'; }
    bool isActive(int s) const {
        return s >= 0 && s < static_cast<int>(active.size()) && active[s];
    }
    std::vector<int> activeSeries() const;

    // The handlers of the window's lists: each changes which series are active; the window
    // then fits the value axis to them.
    void cklbParamListClickCheck(int p, bool ticked);
    void cklbTkgListClickCheck(int i, bool ticked);
    void rgParamListClick(int p);
    void lbTkgListClick(int i);
    // Switches the value labels of one series; false when nothing happens.
    bool cklbParamListDblClick(int p);
    bool cklbTkgListDblClick(int i);
    // Every series' value labels take the tick box's state.
    void cbShowMarksClick();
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

} // namespace traxel
