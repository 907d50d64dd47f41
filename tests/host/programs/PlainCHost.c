/* A host written in C, as many of the suite's hosts are: it loads the module
   and calls its exports in the order its command line gives, then returns
   from main without unloading unless told to.

   Steps: numbers (prints printf("%.1f") of 1.5 and strtod("2.5")),
   host-locale (adopts the environment's locale, as a localised host does),
   load, sync=FILE (DBSyncXE with the file's text), company=N, report
   (modeless), libexit, unload, on-thread (the steps after it run on a second
   thread, which main waits for). */
#include "host/R101Exports.h"

#include <dlfcn.h>
#include <locale.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void* module;

static void* symbol(const char* name)
{
    void* address = dlsym(module, name);
    if (!address) {
        fprintf(stderr, "c-host: %s\n", dlerror());
        exit(3);
    }
    return address;
}

/* The whole file as a NUL-terminated text (connection texts are small). */
static char* readText(const char* path)
{
    static char text[4096];
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "c-host: cannot read %s\n", path);
        exit(3);
    }
    size_t size = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[size] = '\0';
    return text;
}

struct Steps {
    int first;
    int argc;
    char** argv;
    int result;
};

static int runSteps(int first, int argc, char** argv);

static void* runStepsOnThread(void* steps)
{
    struct Steps* s = steps;
    s->result = runSteps(s->first, s->argc, s->argv);
    return NULL;
}

/* Runs the steps from `first` on; non-zero on a usage or loading error. */
static int runSteps(int first, int argc, char** argv)
{
    for (int i = first; i < argc; ++i) {
        const char* step = argv[i];
        if (strcmp(step, "on-thread") == 0) {
            struct Steps steps = {i + 1, argc, argv, 0};
            pthread_t second;
            if (pthread_create(&second, NULL, runStepsOnThread, &steps) != 0 || pthread_join(second, NULL) != 0) {
                fprintf(stderr, "c-host: cannot run the second thread\n");
                return 3;
            }
            return steps.result;
        } else if (strcmp(step, "numbers") == 0) {
            printf("%.1f %.1f\n", 1.5, strtod("2.5", NULL));
        } else if (strcmp(step, "host-locale") == 0) {
            if (!setlocale(LC_ALL, "")) {
                fprintf(stderr, "c-host: the environment's locale is not installed\n");
                return 3;
            }
        } else if (strcmp(step, "load") == 0) {
            module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                fprintf(stderr, "c-host: %s\n", dlerror());
                return 3;
            }
        } else if (strncmp(step, "sync=", 5) == 0) {
            ((DBSyncXEProc)symbol("DBSyncXE"))(NULL, NULL, readText(step + 5));
        } else if (strncmp(step, "company=", 8) == 0) {
            ((SetEmpresaProc)symbol("SetEmpresa"))(strtod(step + 8, NULL));
        } else if (strcmp(step, "report") == 0) {
            ((ExRelatorioProc)symbol("Ex_F_RResumoDesclassificacoesRastreabilidade"))(NULL, 0);
        } else if (strcmp(step, "libexit") == 0) {
            ((LibExitProc)symbol("LibExit"))();
        } else if (strcmp(step, "unload") == 0) {
            dlclose(module);
            module = NULL;
        } else {
            fprintf(stderr, "c-host: unknown step %s\n", step);
            return 2;
        }
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: c-host MODULE STEP...\n");
        return 2;
    }
    return runSteps(2, argc, argv);
}
