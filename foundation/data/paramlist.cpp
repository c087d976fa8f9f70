/*
 * Keeps statement parameters in a vector and looks them up by a linear, case-insensitive search.
 * find is the base of byName, add and assignValues.
 */
#include "paramlist.h"

#include "dataerror.h"
#include "fielddef.h"

void Param::setValue(Value v) {
    // A null leaves dataType alone, so a parameter once set to a number is still typed as one when
    // cleared.
    if (!v.isNull())
        dataType = v.type();
    value = std::move(v);
}

ParamList::ParamList(const std::vector<std::string>& names) {
    params_.reserve(names.size());
    // A repeated name, even in other case, yields one parameter, so size() may be below
    // names.size().
    for (const auto& n : names)
        add(n);
}

Param* ParamList::find(std::string_view name) {
    for (auto& p : params_)
        if (sameFieldName(p.name, name))
            return &p;
    return nullptr;
}

const Param* ParamList::find(std::string_view name) const {
    return const_cast<ParamList*>(this)->find(name);
}

Param& ParamList::byName(std::string_view name) {
    if (auto* p = find(name))
        return *p;
    throw DataError("Không có tham số \"" + std::string(name) + "\"");
}

const Param& ParamList::byName(std::string_view name) const {
    return const_cast<ParamList*>(this)->byName(name);
}

Param& ParamList::add(std::string_view name) {
    if (auto* p = find(name))
        return *p;
    // Growing the vector can move its elements: references from earlier calls may dangle.
    params_.push_back(Param{std::string(name), ParamDirection::Unknown, ValueType::Null, Value()});
    return params_.back();
}

void ParamList::assignValues(const ParamList& from) {
    for (auto& p : params_)
        if (const Param* source = from.find(p.name)) {
            p.value = source->value;
            // Copied directly, not through setValue, so the type arrives even with a null value.
            p.dataType = source->dataType;
        }
}
