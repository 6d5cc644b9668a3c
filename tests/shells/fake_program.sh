#!/bin/sh
# Stands in for the program where the tests need answers the program itself
# never gives (it only answers with directives 0 and 4): the start of the
# word being completed, the last argument, picks a fixed answer.
for last; do :; done
tab=$(printf '\t')
case $last in
    err*)    printf 'err-value\n:1\n' ;;
    nosp*)   printf 'nospace-value\n:2\n' ;;
    ext*)   printf 'txt\n:8\n' ;;
    two*)   printf 'txt\njson\n:8\n' ;;
    d*)      printf ':16\n' ;;
    in*)     printf 'sub\n:16\n' ;;
    k*)      printf 'kz\nka\nkm\n:36\n' ;;
    ah*)     printf '_activeHelp_ a hint\nah-value%sa value\n:4\n' "$tab" ;;
    --flag=*) printf 'value1\nvalue2\n:4\n' ;;
    noans*)  printf 'no directive here\n' ;;
    *)      printf ':4\n' ;;
esac
