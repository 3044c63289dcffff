#include "autoclick/only_integer_value_formatter.h"

#include "player/text_rules.h"

namespace autoclick {

QValidator::State OnlyIntegerValueFormatter::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Acceptable;
    return player::parseInteger(input.toStdString()) ? Acceptable : Invalid;
}

} // namespace autoclick
