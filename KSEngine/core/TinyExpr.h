#pragma once

// The part of the expression library's interface that the variable databases
// fill in ahead of any evaluator: the name records an expression is compiled
// against. The layout is the library's own, so the records can be handed to
// it unchanged.
extern "C" {

// Record kinds. A function kind adds its arity to the base.
enum {
    TE_VARIABLE = 0,   // address is a double read at evaluation time
    TE_FUNCTION0 = 8,  // address is double (*)(double...)
    TE_CLOSURE0 = 16,  // address is double (*)(void* context, double...)
};

struct te_variable {
    const char* name;     // the name an expression uses; owned by whoever built the record
    const void* address;  // a variable's double or a function
    int type;             // TE_VARIABLE, or a function or closure kind plus its arity
    void* context;        // handed to closures; null otherwise
};

} // extern "C"
