// Empty: the test programs' shared precompiled header is made for this file.
