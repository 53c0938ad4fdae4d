/* The process-start floor: a program that does nothing, linked the way
 * kantel is, so that the start of a static process is measured against a
 * static process and not against a dynamically linked /bin/true. */
int main(void) { return 0; }
