#pragma once

#include "dictionaries/sloOperacje.h"

namespace dictionaries {

// The cash operations (swopk): each serves KP or KW documents.
class sloSWOPK : public sloOperacje {
    Q_OBJECT
public:
    explicit sloSWOPK(QWidget *parent = nullptr);
};

} // namespace dictionaries
