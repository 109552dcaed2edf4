#!/bin/sh
# Writes files/MANY.DAT: a chain of 1001 conduits, one more than GRAVO's table
# holds. Run from this folder.
{
    printf 'GRAVO\nONE CONDUIT TOO MANY\n11111\nSUBSYSTEM 1\n'
    i=1
    while [ "$i" -le 1001 ]; do
        printf 'N%d N%d 10 9 8 .013 100\n0 10\n' "$i" "$((i + 1))"
        i=$((i + 1))
    done
} > files/MANY.DAT
