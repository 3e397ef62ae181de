// PPDXErrors: the parse errors of a model in the order they were added. The list does not
// own its objects; the model root deletes them.
#pragma once

#include <cstdint>

#include "ppd/PPDXErrorObj.h"
#include "ppd/PointerList.h"

class PPDXErrors {
public:
    PPDXErrors() = default;
    virtual ~PPDXErrors() = default;
    PPDXErrors(const PPDXErrors&) = delete;
    PPDXErrors& operator=(const PPDXErrors&) = delete;

    void Add(PPDXErrorObj* error);
    uint32_t Count() const { return mList.Size(); }
    bool Empty() const { return mList.Empty(); }
    // Walk the list; null at its end.
    PPDXErrorObj* First();
    PPDXErrorObj* Next();

private:
    PointerList mList;
    PointerListItr mCurrent;
};
