// The engine's sprite and text queues when the device is lost. A pass that
// cannot draw (RenderWorld, RenderToTexture) drops what it would have drawn,
// as a shown frame's pass would have drained it: the queues never grow
// while the device stays lost (a full screen minimised for an hour), and
// the first frame after the reset draws exactly what it would have drawn
// without the loss.
#pragma once

void DropQueuedDraws();
