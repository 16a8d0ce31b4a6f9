#pragma once
// ControlId: a control's id as the dialog helpers take it. Each dialog names
// its controls in an enum of its own (`enum class AutoManagerId : int { ... }`
// beside the dialog); a control carries its id as its objectName, the id's
// decimal number, so stored settings and lookups by name stay as they were.
// A plain number is no id: where a stored or computed number is the point,
// ControlId::FromNumber says so.

#include <QString>

#include <type_traits>

class ControlId {
public:
    template <class E>
        requires std::is_enum_v<E>
    constexpr ControlId(E id) : m_id(static_cast<int>(id))
    {
    }
    // An id held as a number: one read back from a control, or a table
    // of ids that is a table of numbers on purpose.
    static constexpr ControlId FromNumber(int id) { return ControlId(id, Number_{}); }

    constexpr int Number() const { return m_id; }
    // The objectName the control carries.
    QString Name() const { return QString::number(m_id); }
    friend constexpr bool operator==(ControlId, ControlId) = default;

private:
    struct Number_ {};
    constexpr ControlId(int id, Number_) : m_id(id) {}
    int m_id;
};

// The objectName of a control id, for findChild and the like.
inline QString IdName(ControlId id) { return id.Name(); }
