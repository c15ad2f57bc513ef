// The regular-expression value the highlighter and the text cursor keep their patterns
// in: one compiled pattern with its options; two values are equal when pattern and
// options are.
#pragma once

#include <QRegularExpression>

using QRE = QRegularExpression;
