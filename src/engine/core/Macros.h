// Token pasting for macros that define uniquely named statics.
#pragma once

#define KT_CONCAT_INNER(a, b) a##b
#define KT_CONCAT(a, b) KT_CONCAT_INNER(a, b)
