#pragma once
// ControlId: a control's id as the dialog helpers take it. Each dialog names
// its controls in an enum of its own (`enum class AutoManagerId : int { ... }`
// beside the dialog); a control carries its id as its objectName, the id's
// decimal number, so stored settings and lookups by name stay as they were.
// A plain int is still taken where an id is computed (tables, loops).

#include <QString>

#include <type_traits>

class ControlId {
public:
    constexpr ControlId(int id) : m_id(id) {}
    template <class E>
        requires std::is_enum_v<E>
    constexpr ControlId(E id) : m_id(static_cast<int>(id))
    {
    }

    constexpr int Number() const { return m_id; }
    constexpr operator int() const { return m_id; }
    // The objectName the control carries.
    QString Name() const { return QString::number(m_id); }

private:
    int m_id;
};

// The objectName of a control id, for findChild and the like.
inline QString IdName(ControlId id) { return id.Name(); }
