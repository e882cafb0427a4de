#pragma once

#include <new>
#include <utility>

namespace db {

// An object whose destructor never runs, kept in the image's own storage rather than on the heap.
// For state that an unload routine still reaches: a host that exits without dlclose runs that routine
// after the image's static objects are destroyed. Whoever owns it empties it at unload, so that
// nothing it holds stays on the heap once the image is gone.
template <class T> class Unfreed
{
public:
    template <class... Args> explicit Unfreed(Args &&...args)
    {
        new (m_storage) T(std::forward<Args>(args)...);
    }
    Unfreed(const Unfreed &) = delete;
    Unfreed &operator=(const Unfreed &) = delete;

    T &operator*() { return *std::launder(reinterpret_cast<T *>(m_storage)); }
    T *operator->() { return &**this; }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace db
