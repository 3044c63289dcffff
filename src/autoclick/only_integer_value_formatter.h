#pragma once

#include <QValidator>

namespace autoclick {

// The number fields' formatter: while editing, the field may hold the empty text or a whole
// integer and nothing else, so a lone sign is refused (a negative number can still be pasted).
class OnlyIntegerValueFormatter : public QValidator {
    Q_OBJECT
public:
    explicit OnlyIntegerValueFormatter(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

} // namespace autoclick
