// A function is known from its declaration on: a prototype before the
// call is enough, a definition after it alone is not.
// error: 6:42: unknown function 'later'
float first();
float4 ok() : COLOR { return first(); }
float4 main() : COLOR { return first() + later(); }
float first() { return 1; }
float later() { return 2; }
