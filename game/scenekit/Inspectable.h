// A layer whose plain members can be read by name (the scenario runner's `member` checks and
// state dumps). Every screen class derives from it through the scene pattern.
#pragma once

#include "core/Globals.h"

#include <brio/node.h>

#include <type_traits>
#include <vector>

class InspectableLayer : public brio::Layer {
  public:
    const std::vector<NamedValue>& members() const { return members_; }
    const NamedValue* member(const std::string& name) const {
        for (const auto& m : members_)
            if (name == m.name) return &m;
        return nullptr;
    }

  protected:
    void expose(const char* name, bool& v) { members_.push_back({NamedValue::Type::Bool, name, &v}); }
    void expose(const char* name, int& v) { members_.push_back({NamedValue::Type::Int, name, &v}); }
    void expose(const char* name, unsigned& v) { members_.push_back({NamedValue::Type::UInt, name, &v}); }
    void expose(const char* name, float& v) { members_.push_back({NamedValue::Type::Float, name, &v}); }
    // A state named by an enumeration reads as its number (`expect member stage == 2`).
    template <class E>
    requires std::is_enum_v<E> && std::is_same_v < std::underlying_type_t<E>,
    int > void expose(const char* name, E& v) { members_.push_back({NamedValue::Type::Enum, name, &v}); }
    // A flag kept as a bit; `ref` must live as long as the layer.
    void expose(const char* name, BitRef& ref) { members_.push_back({NamedValue::Type::Bit, name, &ref}); }

  private:
    std::vector<NamedValue> members_;
};
