// static goes with neither uniform nor extern.
// error: 3:29: 'k': static cannot go with uniform
static extern uniform float k;
float4 main() : COLOR { return k; }
