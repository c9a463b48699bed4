/* The consumer's own library of the same name as one of the program's. */
int consumer_numeric(void) { return 1; }
