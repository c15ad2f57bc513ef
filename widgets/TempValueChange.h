// A scoped change of a value: assigns a new value at construction and puts the saved one
// back when the guard goes out of scope (dialogs use it to show a plain tree look).
#pragma once

template <typename T> class _CTempValueChange
{
public:
    // pTarget must outlive the guard.
    _CTempValueChange(T* pTarget, const T& xNewValue) : m_pTarget(pTarget), m_xSaved(*pTarget)
    {
        *m_pTarget = xNewValue;
    }
    virtual ~_CTempValueChange() { *m_pTarget = m_xSaved; }
    _CTempValueChange(const _CTempValueChange&) = delete;
    _CTempValueChange& operator=(const _CTempValueChange&) = delete;

    const T& saved() const { return m_xSaved; }

private:
    T* m_pTarget;
    T m_xSaved;
};
