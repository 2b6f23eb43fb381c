// What of the look a visit to the hair salon starts afresh. The look globals are the styling
// scenes' (they choose them and show them); the salon only asks for this when it starts.
#pragma once

// The hair, the shoes, the bag, the eye shadow, the lashes, the blush, the lenses and the lipstick
// go back to nothing chosen; sunglasses, crown, earrings, necklace, dress and bracelet stay.
void startLookAfterSalon();
