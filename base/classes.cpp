/*
 * Copying between persistent objects goes two ways: Assign hands the work to the source's
 * AssignTo, whose default refuses with an EConvertError naming both classes, or "nil" for a null
 * source.
 */
#include "base/classes.h"

#include "base/exceptions.h"

void TPersistent::Assign(const TPersistent* source)
{
    if (source != nullptr)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const std::string sourceName = source != nullptr ? source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}
