// Shared helpers for the tests live in tests/sim/ and tests/TestSupport.h.
