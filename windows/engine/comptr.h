#pragma once

#include <unknwn.h>

namespace tlm::win {

// Holds one reference to a COM object and releases it when it goes.
template <class T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Where a creating call stores the new object.
    T** put() { return &m_p; }
    void** putVoid() { return reinterpret_cast<void**>(&m_p); }

private:
    T* m_p = nullptr;
};

} // namespace tlm::win
