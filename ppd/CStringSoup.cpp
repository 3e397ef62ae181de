#include "ppd/CStringSoup.h"

int32_t CStringSoup::Insert(const char* text) {
    if (text == nullptr)
        return -1;
    auto found = mIndex.find(text);
    if (found != mIndex.end())
        return found->second;
    const auto index = static_cast<int32_t>(mStrings.size());
    mStrings.emplace_back(text);
    mIndex.emplace(mStrings.back(), index);
    return index;
}

const char* CStringSoup::Find(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= mStrings.size())
        return nullptr;
    return mStrings[static_cast<size_t>(index)].c_str();
}

int32_t CStringSoup::Find(const char* text) const {
    if (text == nullptr)
        return -1;
    auto found = mIndex.find(text);
    return found != mIndex.end() ? found->second : -1;
}

void CStringSoup::Clear() {
    mIndex.clear();
    mStrings.clear();
}
