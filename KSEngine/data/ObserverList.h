#pragma once

#include <cstddef>
#include <vector>

namespace KS {

// The change observers of one database, not owned, in registration order.
template <typename Observer>
class ObserverList {
public:
    // Null and already registered observers are ignored.
    void Add(Observer* observer)
    {
        if (observer == nullptr) {
            return;
        }
        for (Observer* registered : mObservers) {
            if (registered == observer) {
                return;
            }
        }
        mObservers.push_back(observer);
    }

    // Removes the first occurrence, if any.
    void Remove(Observer* observer)
    {
        for (size_t i = 0; i < mObservers.size(); ++i) {
            if (mObservers[i] == observer) {
                mObservers.erase(mObservers.begin() + ptrdiff_t(i));
                return;
            }
        }
    }

    void Clear() { mObservers.clear(); }
    bool Empty() const { return mObservers.empty(); }

    // Calls tell(observer) for each one. The list is read afresh after every
    // call: an observer may register or unregister observers, itself included,
    // while it is told. When the one just told has gone, the next one has
    // moved into its place.
    template <typename Tell>
    void Notify(Tell tell)
    {
        size_t i = 0;
        while (i < mObservers.size()) {
            Observer* observer = mObservers[i];
            tell(observer);
            if (i < mObservers.size() && mObservers[i] == observer) {
                ++i;
            }
        }
    }

private:
    std::vector<Observer*> mObservers;
};

} // namespace KS
