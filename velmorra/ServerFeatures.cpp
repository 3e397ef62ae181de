/*
 * Fetches the server's feature names and values once and answers lookups against them. mCount
 * stays -1 until a fetch succeeds, so each count or lookup retries a fetch that failed.
 */
#include "velmorra/ServerFeatures.h"

#include "velmorra/AsyncTicket.h"

#include <cstring>

ServerFeatures::ServerFeatures(Velmorra* owner) : SessionBasedClass(owner) {}

AsyncTicket* ServerFeatures::OpenSessionAsync() {
    // No interface call is started; the caller owns and deletes the returned ticket like any
    // other.
    return new AsyncTicket(nullptr);
}

bool ServerFeatures::GetFeaturesList() {
    if (mCount >= 0) {
        return true;
    }
    int32_t count = 0;
    mLastError = FEAT_getFeatureList(Handle(), mNames.out(), mValues.out(), &count, nullptr);
    if (mLastError != 0 || !mNames || !mValues) {
        mNames.reset();
        mValues.reset();
        return false;
    }
    // A negative count from the interface is stored as 0, which still marks the list as fetched.
    mCount = count < 0 ? 0 : count;
    return true;
}

int32_t ServerFeatures::GetFeatureCount() {
    GetFeaturesList();
    return mCount < 0 ? 0 : mCount;
}

void ServerFeatures::GetFeatureNameAndValue(int32_t index, const char** name, const char** value) {
    bool inside = index >= 0 && index < GetFeatureCount();
    *name = inside ? mNames[index] : nullptr;
    *value = inside ? mValues[index] : nullptr;
}

bool ServerFeatures::SupportsNamedFeature(const char* name) {
    for (int32_t i = 0; name != nullptr && i < GetFeatureCount(); ++i) {
        const char* n = nullptr;
        const char* v = nullptr;
        GetFeatureNameAndValue(i, &n, &v);
        if (n != nullptr && std::strcmp(n, name) == 0) {
            // The first feature with that name decides the answer, even when its value is not "1".
            return v != nullptr && std::strcmp(v, "1") == 0;
        }
    }
    return false;
}

bool ServerFeatures::SupportsTintSmith() {
    return SupportsNamedFeature("TintSmith");
}
