// The optional features a server offers, as name and value pairs.
#pragma once

#include "velmorra/SessionBasedClass.h"
#include "velmorra/TolvBlock.h"

class ServerFeatures : public SessionBasedClass {
public:
    explicit ServerFeatures(Velmorra* owner);

    TolvStatus OpenSession() override { return 0; } // nothing to open
    AsyncTicket* OpenSessionAsync() override;       // a ticket, nothing started
    TolvStatus CloseSession() override { return 0; }

    // Fetches once; true on success or when already fetched. The status is the last error.
    bool GetFeaturesList();
    int32_t GetFeatureCount();
    // The pair at `index` (borrowed texts); both null outside 0 to count-1.
    void GetFeatureNameAndValue(int32_t index, const char** name, const char** value);
    // True when a feature of exactly that name has exactly the value "1".
    bool SupportsNamedFeature(const char* name);
    bool SupportsTintSmith();

private:
    TolvList mNames;
    TolvList mValues;
    int32_t mCount = -1;
};
