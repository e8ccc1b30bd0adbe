/*
 * Hands the arguments to run and returns its exit status.
 */
#include "shell/run.hh"

int main(int argc, char** argv) { return slantfors::run(argc, argv); }
