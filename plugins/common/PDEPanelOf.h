// PDEPanelOf: the shared panel (PDEPanel) with the data object and the pane that most plug-ins
// keep, both owned. It gives them out, tells whether there is a model, deletes the pane before
// the data (the pane refers to the data) and shows or hides the pane. The member functions are
// defined in PDEPanelOfImpl.h, which only the plug-in's panel source includes (with an explicit
// instantiation), so the plug-in's other files need not know the data and pane classes.
#pragma once

#include "plugins/common/PDEPanel.h"

#include <memory>

template <class Data, class Pane> class PDEPanelOf : public PDEPanel {
public:
    PDEPanelOf();
    ~PDEPanelOf() override;

    Data* GetData() const { return mData.get(); }
    Pane* GetPane() const { return mPane.get(); }

protected:
    bool HasModel() const override { return mData != nullptr; }
    // Deletes the pane, then the data object; the PPD stays.
    void DeleteModel() override;
    void ShowPane() override;
    void HidePane() override;

    std::unique_ptr<Data> mData;
    std::unique_ptr<Pane> mPane;
};
