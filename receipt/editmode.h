#pragma once
// What the receipt editor is opened for: a new receipt or the correction of a stored one.

enum class EditMode { New, Correction };
