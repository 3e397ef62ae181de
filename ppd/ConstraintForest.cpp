#include "ppd/ConstraintForest.h"

ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
    // Copy first: `other` may be this list.
    const std::vector<Pair> pairs = other.mPairs;
    mPairs.insert(mPairs.end(), pairs.begin(), pairs.end());
    return *this;
}

ItemConstraintList ItemConstraintList::operator+(const ItemConstraintList& other) const {
    ItemConstraintList sum(*this);
    sum += other;
    return sum;
}

ItemConstraintList& KeyConstraintTree::ListFor(int32_t option) {
    std::unique_ptr<ItemConstraintList>& slot = mLists[option];
    if (!slot)
        slot = std::make_unique<ItemConstraintList>(option);
    return *slot;
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintList(int32_t option) const {
    auto* result = new ItemConstraintList(option);
    for (const auto& [listOption, list] : mLists)
        if (option == -1 || listOption == option)
            *result += *list;
    return result;
}

void ConstraintForest::insert(int32_t key1, int32_t option1, int32_t key2, int32_t option2) {
    std::unique_ptr<KeyConstraintTree>& tree = mTrees[key1];
    if (!tree)
        tree = std::make_unique<KeyConstraintTree>(key1);
    tree->ListFor(option1).Append(key2, option2);
    ++mPairCount;
}

ItemConstraintList* ConstraintForest::GetConstraintList(int32_t key, int32_t option) const {
    auto found = mTrees.find(key);
    if (found == mTrees.end())
        return nullptr;
    return found->second->GetItemConstraintList(option);
}
