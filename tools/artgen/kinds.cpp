/*
 * Gathers the drawing kinds of all groups into one table from name to function, built once on
 * first use.
 */
#include "kinds.h"

namespace artgen {

const KindTable& kinds() {
    static const KindTable table = [] {
        KindTable t;
        registerUiKinds(t);
        registerFxKinds(t);
        registerToolKinds(t);
        registerFaceKinds(t);
        registerFigureKinds(t);
        registerHairSalonKinds(t);
        registerPropKinds(t);
        return t;
    }();
    return table;
}

} // namespace artgen
