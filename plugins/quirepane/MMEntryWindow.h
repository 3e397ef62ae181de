// What the mixed-media controller needs of the Mixed Media window and of the views whose option
// changes the host's constraint checker examines. The plug-in's window and sheets implement
// these; the controller creates the window through a factory and owns it while it is open.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "plugins/quirepane/MMDataModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MMMainEntryController;

class MMEntryWindow {
public:
    virtual ~MMEntryWindow() = default;

    // Builds and shows the window: 0, or the error (the controller then deletes it).
    virtual OSStatus OpenUI() = 0;
    // Closes what the window holds open (its sheets); the controller deletes it afterwards.
    virtual void CloseUI() = 0;
    // Adds the row of list position id - 1.
    virtual void AppendRow(int32_t id) = 0;
    // Adds the default row, a row for each non-empty position below `count`, and shows the
    // controller's chapter text and finishing flag.
    virtual void Restore(int32_t count) = 0;
    // Removes every row. The entries are about to be replaced: a sheet editing one of them
    // closes first.
    virtual void RemoveAll() = 0;
    // The column mask of an entry type: bit c is set when column c shows a control that entries
    // of that type carry.
    virtual uint32_t GetControlMap(MMDataModelType type) = 0;
    // The keyword (with its "*") of the control titled in column c; "" when there is none.
    virtual std::string GetColumnKeyword(int32_t column) = 0;
};

// Makes the window for a controller (its strings, bundle and entries); null when it cannot.
using MMWindowFactory = std::function<std::unique_ptr<MMEntryWindow>(MMMainEntryController&)>;

class MMModelView {
public:
    virtual ~MMModelView() = default;
    // The model the view edits.
    virtual MMDataModel* getDataModel() = 0;
    // Shows the model's values of the listed controls again.
    virtual void UpdateTheseControls(MMDataModel* model, const std::vector<int32_t>& indexes) = 0;
};
