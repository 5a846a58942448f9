#pragma once
// A fixed-length array whose elements are made on the first write. Until
// then every element reads as T{} and the array holds no storage: every pipe
// carries a pump with fifteen curves and two point tables, but few pipes
// have a pump, so the tables cost memory only where they are filled.
//
// Reading through a non-const array makes it (it may be written through the
// reference handed out); read through a const one to keep an unused array
// empty. Copies are deep; a moved-from array keeps its length and reads as
// new.

#include <algorithm>
#include <cstddef>
#include <memory>

namespace tessaran {

template <typename T>
class TOnDemandArray {
public:
    TOnDemandArray() = default;
    explicit TOnDemandArray(std::size_t size) : size_(size) {}

    TOnDemandArray(const TOnDemandArray &other) : size_(other.size_), items_(copyOf(other)) {}
    TOnDemandArray &operator=(const TOnDemandArray &other)
    {
        if (this != &other) {
            items_ = copyOf(other);
            size_ = other.size_;
        }
        return *this;
    }
    TOnDemandArray(TOnDemandArray &&other) noexcept : size_(other.size_), items_(std::move(other.items_)) {}
    TOnDemandArray &operator=(TOnDemandArray &&other) noexcept
    {
        if (this != &other) {
            items_ = std::move(other.items_);
            size_ = other.size_;
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    // True once an element has been reached for writing.
    bool Made() const { return items_ != nullptr; }
    // Back to every element T{}, handing the storage back.
    void Release() { items_.reset(); }

    T &operator[](std::size_t index) { return made()[index]; }
    const T &operator[](std::size_t index) const { return items_ ? items_[index] : NewItem(); }

    // Element by element, an array not yet made reading as T{}s.
    bool operator==(const TOnDemandArray &other) const
    {
        if (size_ != other.size_)
            return false;
        for (std::size_t i = 0; i < size_; ++i)
            if (!((*this)[i] == other[i]))
                return false;
        return true;
    }

private:
    T *made()
    {
        if (!items_)
            items_ = std::make_unique<T[]>(size_);
        return items_.get();
    }
    static std::unique_ptr<T[]> copyOf(const TOnDemandArray &other)
    {
        if (!other.items_)
            return nullptr;
        auto copy = std::make_unique<T[]>(other.size_);
        std::copy_n(other.items_.get(), other.size_, copy.get());
        return copy;
    }
    static const T &NewItem()
    {
        static const T item{};
        return item;
    }

    std::size_t size_ = 0;
    std::unique_ptr<T[]> items_;
};

} // namespace tessaran
