// The member functions of PDEPanelOf. A plug-in's panel source includes this after the headers
// of its data and pane classes and instantiates the template once:
// template class PDEPanelOf<Data, Pane>;
#pragma once

#include "plugins/common/PDEPanelOf.h"

template <class Data, class Pane> PDEPanelOf<Data, Pane>::PDEPanelOf() = default;

template <class Data, class Pane> PDEPanelOf<Data, Pane>::~PDEPanelOf() {
    DeleteModel();
}

template <class Data, class Pane> void PDEPanelOf<Data, Pane>::DeleteModel() {
    mPane.reset();
    mData.reset();
}

template <class Data, class Pane> void PDEPanelOf<Data, Pane>::ShowPane() {
    if (mPane != nullptr) {
        mPane->Show();
    }
}

template <class Data, class Pane> void PDEPanelOf<Data, Pane>::HidePane() {
    if (mPane != nullptr) {
        mPane->Hide();
    }
}
